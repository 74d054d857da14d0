// In the browser the preferences file lives in memory, mirrored into the page's IndexedDB; this
// copies what changed across after a write. Nothing on the desktop, where files are kept anyway.
#pragma once

namespace BrowserStorage {
// Where the page keeps the folder that IndexedDB mirrors (mounted and filled before main).
inline constexpr const char* kPersistentRoot = "/persistent";
// Starts copying the folder's changes into IndexedDB; a call while a copy runs queues one more.
void Persist();
} // namespace BrowserStorage

// An in-memory preference store that counts the flushes asked of it, for tests of what the game
// saves and when it makes sure the save reached the disk.
#pragma once

#include "platform/prefs/PreferenceStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FlushCountingStore : public PreferenceStore {
public:
    bool HasKey(const std::string& key) const override { return inner_->HasKey(key); }
    std::int32_t GetInt(const std::string& key, std::int32_t fallback) const override {
        return inner_->GetInt(key, fallback);
    }
    float GetFloat(const std::string& key, float fallback) const override {
        return inner_->GetFloat(key, fallback);
    }
    void SetInt(const std::string& key, std::int32_t value) override { inner_->SetInt(key, value); }
    void SetFloat(const std::string& key, float value) override { inner_->SetFloat(key, value); }
    void Save() override {
        ++saves;
        inner_->Save();
    }
    std::vector<Entry> Entries() const override { return inner_->Entries(); }
    bool IsPersistent() const override { return false; }

    int saves = 0;

private:
    std::unique_ptr<PreferenceStore> inner_ = PreferenceStore::Open(":memory:");
};

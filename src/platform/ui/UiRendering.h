// Builds the frame's UI triangles for the renderer: the screen canvases and world-space labels.
#pragma once

struct FrameDrawLists;

// The renderer calls this once per rendered frame, after the overlay pass. It empties
// lists.ui and fills it with every enabled root canvas of the running scene, back to front
// (sortingOrder, then scene order); in each, every active object's Image then Text in
// hierarchy order (parents first), cut to the viewports of the scroll views they are in, and the
// frame around the control the keyboard or a pad has focused (UiNavigator). Then
// it appends every enabled WorldText to lists.world. lists.overlay is the overlay pass's
// (GUI.h). After drawing, the renderer clears all three lists.
//
// Texture coordinates: (0, 0) is the top-left texel of a Texture (its first row), (1, 1) the
// bottom right.
void BuildUiDrawLists(FrameDrawLists& lists);

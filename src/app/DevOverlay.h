// The developer overlay (F1, read from the game's input): a Dear ImGui panel with the scene tree,
// each object's active switch, its components and their reflected fields (plain ones editable), the
// time scale and the frame time. Drawn over the finished frame, into the window's framebuffer.
#pragma once

#include "platform/core/Runtime.h"

#include <array>

class Component;
class GameObject;
class GlRenderer;
class Transform;
class Window;
struct FieldInfo;
union SDL_Event;

class DevOverlay : public FrameHooks {
public:
    // Needs the window's GL context current.
    DevOverlay(const Window& window, const GlRenderer& renderer);
    ~DevOverlay() override;
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    void Toggle() { visible_ = !visible_; }
    bool visible() const { return visible_; }
    // Feeds ImGui; true when the panel took the event (the game should not see it).
    bool ProcessEvent(const SDL_Event& event);

    void Render() override;

private:
    void DrawClock();
    void DrawObject(GameObject& object);
    void DrawComponent(Component& component);
    static void DrawField(Component& component, const FieldInfo& field);

    const GlRenderer& renderer_;
    bool visible_ = false;
    std::array<float, 120> frameTimes_{};
    std::size_t nextFrameTime_ = 0;
};

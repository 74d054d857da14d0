// Pointer events (click, drag, end of drag) and the handler interfaces components implement;
// the UI layer queues and delivers them.
#pragma once

#include "platform/core/Object.h"

#include <glm/glm.hpp>

class GameObject;

struct PointerEventData {
    glm::vec2 position{0.0f}; // screen pixels, origin bottom left
    glm::vec2 delta{0.0f};    // movement since the previous event of this drag
    int button = 0;
    int pointerId = 0; // which finger (or the mouse): two fingers on one object are told apart
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};

enum class PointerEventKind { Down, Up, Click, Drag, EndDrag };

struct PointerEvent {
    PointerEventKind kind = PointerEventKind::Click;
    Ref<GameObject> target;
    PointerEventData data;
};

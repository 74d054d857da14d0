// Carries out the lifecycle hooks when objects wake, sleep, get components or die.
#pragma once

class Component;
class GameObject;
class Runtime;
class Scene;

class Lifecycle {
public:
    // The object's own flag or its parent changed: its subtree wakes or sleeps as needed.
    static void HierarchyChanged(GameObject& object);
    static void ComponentAdded(Component& component);
    static void EnabledChanged(Component& component);
    // OnDisable and OnDestroy for the subtree, then the objects are freed.
    static void DestroyNow(GameObject& object);
    static void DestroyNow(Component& component);
    // A freshly built scene starts running on `runner`: its active objects wake in load order.
    static void StartScene(Scene& scene, Runtime& runner);
    // Every object of the scene sleeps and is destroyed, in load order.
    static void TeardownScene(Scene& scene);

private:
    static void Wake(GameObject& object);
    static void Sleep(GameObject& object);
    static void GoLive(Component& component);
    static void LeaveLive(Component& component);
    static void SetHierarchyActive(GameObject& object, bool parentActive);
};

/*
 * Draws a panel over the game's picture and edits the live scene through it. Window events pass
 * through ProcessEvent, which reports whether the panel claimed them. Render rebuilds the panel in
 * each visible frame, walking from the scene's roots through objects and components to single
 * fields, and edits reach the live objects during that walk. Between frames the class keeps the
 * visibility flag and a ring of recent frame times.
 */
#include "app/DevOverlay.h"

#include "app/FrameTimer.h"
#include "app/Window.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/Rotation.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/backend/GlRenderer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <numeric>
#include <string>

namespace {

// Leaving out the first letter matches either case and both spellings: "color", "tintColor" and
// "baseColour" pass, "COLOR" does not.
bool IsColourName(const std::string& name) {
    return name.find("olor") != std::string::npos || name.find("olour") != std::string::npos;
}

} // namespace

DevOverlay::DevOverlay(const Window& window, const GlRenderer& renderer) : renderer_(renderer) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini left in the working directory
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window.handle(), window.glContext());
#ifdef __EMSCRIPTEN__
    ImGui_ImplOpenGL3_Init("#version 300 es");
#else
    ImGui_ImplOpenGL3_Init("#version 330 core");
#endif
}

// Undoes the constructor in reverse: the backends still need the ImGui context while they shut
// down, and the OpenGL one deletes GL objects, so the window's GL context must still exist.
DevOverlay::~DevOverlay() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// While hidden, nothing is fed to ImGui or claimed. While visible, ImGui gets each event passed
// in, but only pointer and keyboard events can be claimed, by capture flags that date from the
// last ImGui::NewFrame.
bool DevOverlay::ProcessEvent(const SDL_Event& event) {
    if (!visible_) {
        return false;
    }
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        return io.WantCaptureKeyboard;
    default:
        return false;
    }
}

void DevOverlay::Render() {
    // Comes before the visibility test, since a hidden panel must still hear the key that opens
    // it.
    if (Input::GetKeyDown(KeyCode::F1)) {
        Toggle();
    }
    // Recorded even while hidden, so the graph has its history when the panel opens. After slot
    // 119 the index wraps to 0.
    frameTimes_[nextFrameTime_] = Time::unscaledDeltaTime();
    nextFrameTime_ = (nextFrameTime_ + 1) % frameTimes_.size();
    if (!visible_) {
        return;
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(480, 600), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Developer (F1)")) {
        ImGui::PushItemWidth(-160.0f); // room for the field names right of the values
        DrawClock();
        ImGui::Separator();
        Runtime* runtime = Runtime::TryCurrent();
        Scene* scene = runtime != nullptr ? runtime->activeScene() : nullptr;
        if (scene != nullptr) {
            ImGui::Text("Scene: %s", scene->name().c_str());
            for (Transform* root : scene->roots()) {
                DrawObject(*root->gameObject());
            }
        } else {
            ImGui::TextUnformatted("No scene");
        }
        ImGui::PopItemWidth();
    }
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DevOverlay::DrawClock() {
    const float sum = std::accumulate(frameTimes_.begin(), frameTimes_.end(), 0.0f);
    const float average = sum / static_cast<float>(frameTimes_.size());
    // The fps figure comes from the average, not this frame: 0.02 s gives 50 fps. The test avoids
    // dividing by zero.
    ImGui::Text("Frame %.2f ms (%.0f fps), average %.2f ms", Time::unscaledDeltaTime() * 1000.0f,
                average > 0.0f ? 1.0f / average : 0.0f, average * 1000.0f);
    // nextFrameTime_ is the slot overwritten next, so the oldest: the plot starts there and runs
    // from old to new. The scale ends at 0.05 s, so a 16.7 ms frame reaches a third of the height.
    ImGui::PlotLines("##frames", frameTimes_.data(), static_cast<int>(frameTimes_.size()),
                     static_cast<int>(nextFrameTime_), nullptr, 0.0f, 0.05f, ImVec2(0, 40));
    if (const FrameTimer* timer = Runtime::TryCurrent() != nullptr
                                      ? Runtime::TryCurrent()->Find<FrameTimer>()
                                      : nullptr) {
        const FrameTimer::Split& split = timer->average();
        // Waiting is taken out of the CPU figure: 1 + 2 + 3 + 2 ms of work and 8 ms of waiting
        // read as 8 ms, not 16.
        ImGui::Text("CPU %.2f ms: input %.2f, fixed steps and physics %.2f, update %.2f,",
                    split.total() - split.present, split.input, split.fixed, split.update);
        ImGui::Text("render submit %.2f, wait for the screen %.2f", split.render, split.present);
    }
    const GlRenderer::Stats& stats = renderer_.stats();
    ImGui::Text("%d draw calls, %d triangles, %d culled, %d particles", stats.drawCalls,
                stats.triangles, stats.culled, stats.particles);
    float scale = Time::timeScale();
    if (ImGui::SliderFloat("Time scale", &scale, 0.0f, 4.0f)) {
        Time::setTimeScale(scale);
    }
}

// Recurses only into open nodes, so a closed branch costs one row. The address as ID keeps objects
// apart, since their rows share the same labels and names may repeat.
void DevOverlay::DrawObject(GameObject& object) {
    ImGui::PushID(&object);
    bool active = object.activeSelf();
    if (ImGui::Checkbox("##active", &active)) {
        object.SetActive(active);
    }
    ImGui::SameLine();
    // The checkbox has already been applied here, so this test and the one after the node agree,
    // and the pushed colour is matched by its pop.
    if (!object.activeInHierarchy()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    }
    const bool open = ImGui::TreeNode("##node", "%s", object.name().c_str());
    if (!object.activeInHierarchy()) {
        ImGui::PopStyleColor();
    }
    if (open) {
        ImGui::TextDisabled("tag %s, layer %d", object.tag().c_str(), object.layer());
        for (const auto& component : object.components()) {
            DrawComponent(*component);
        }
        for (int i = 0; i < object.childCount(); ++i) {
            DrawObject(*object.child(i));
        }
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void DevOverlay::DrawComponent(Component& component) {
    ImGui::PushID(&component);
    const TypeInfo& type = component.GetType();
    if (ImGui::TreeNode("##component", "[%s]", type.name.c_str())) {
        for (const FieldInfo* field : type.AllFields()) {
            DrawField(component, *field);
        }
        ImGui::TreePop();
    }
    ImGui::PopID();
}

// Widgets edit a local value, and Set writes it back only in a frame that reports a change, so
// viewing a field does not write to it. Each case's std::get must name the alternative Get returns
// for that kind, or it throws.
void DevOverlay::DrawField(Component& component, const FieldInfo& field) {
    const FieldType& type = *field.type;
    const char* label = field.name.c_str();
    // Plain values get a widget each; the rest are one read-only line.
    if (!type.IsPlain() && type.kind != FieldKind::Enum) {
        ImGui::Text("%s: %s", label, FieldCodec::GetText(field, component).c_str());
        return;
    }
    FieldValue value = field.Get(&component);
    bool changed = false;
    switch (type.kind) {
    case FieldKind::Bool:
        changed = ImGui::Checkbox(label, &std::get<bool>(value));
        break;
    case FieldKind::Int:
        changed = ImGui::DragInt(label, &std::get<std::int32_t>(value));
        break;
    case FieldKind::Float:
        changed = ImGui::DragFloat(label, &std::get<float>(value), 0.05f);
        break;
    case FieldKind::String:
        changed = ImGui::InputText(label, &std::get<std::string>(value));
        break;
    case FieldKind::Vec2:
        changed = ImGui::DragFloat2(label, &std::get<glm::vec2>(value).x, 0.05f);
        break;
    case FieldKind::Vec3:
        changed = ImGui::DragFloat3(label, &std::get<glm::vec3>(value).x, 0.05f);
        break;
    case FieldKind::Vec4:
        changed = IsColourName(field.name)
                      ? ImGui::ColorEdit4(label, &std::get<glm::vec4>(value).x)
                      : ImGui::DragFloat4(label, &std::get<glm::vec4>(value).x, 0.05f);
        break;
    case FieldKind::Quat: {
        // Edited as Euler degrees, as scene data and scripts write rotations.
        glm::vec3 euler = Rotation::ToEuler(std::get<glm::quat>(value));
        // The quaternion is rebuilt only after a drag: converting there and back each frame could
        // shift a rotation nobody touched.
        if (ImGui::DragFloat3(label, &euler.x, 0.5f)) {
            value = Rotation::FromEuler(euler);
            changed = true;
        }
        break;
    }
    case FieldKind::Enum: {
        // A reference into value, so picking an entry changes what Set writes below. A number
        // missing from enumNames leaves no entry highlighted.
        auto& current = std::get<std::int32_t>(value);
        if (ImGui::BeginCombo(label, FieldCodec::ToText(type, value).c_str())) {
            for (const auto& [name, v] : type.enumNames) {
                if (ImGui::Selectable(name.c_str(), v == current)) {
                    current = v;
                    changed = true;
                }
            }
            ImGui::EndCombo();
        }
        break;
    }
    case FieldKind::GameObjectRef:
    case FieldKind::ComponentRef:
    case FieldKind::Asset:
    case FieldKind::Event:
    case FieldKind::List:
    case FieldKind::Opaque:
        break; // drawn as text above
    }
    if (changed) {
        field.Set(&component, value);
    }
}

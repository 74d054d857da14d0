# The libraries of a web build (emscripten), from the cache that scripts/setup-web.sh fills,
# as imported targets under the names the desktop build finds them by, so that the layers link
# the same way on both.
set(CHECKPOINT_WEB_PREFIX "$ENV{WEB_PREFIX}" CACHE PATH
  "Where scripts/setup-web.sh installed the web build's libraries")
if(NOT EXISTS "${CHECKPOINT_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in '${CHECKPOINT_WEB_PREFIX}': run scripts/setup-web.sh")
endif()
set(web_include ${CHECKPOINT_WEB_PREFIX}/include)
set(web_lib ${CHECKPOINT_WEB_PREFIX}/lib)

function(web_library name)
  cmake_parse_arguments(LIB "" "" "INCLUDES;LIBS;DEFINES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(LIB_INCLUDES)
    set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${LIB_INCLUDES})
  endif()
  if(LIB_LIBS)
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${LIB_LIBS})
  endif()
  if(LIB_DEFINES)
    set_property(TARGET ${name} PROPERTY INTERFACE_COMPILE_DEFINITIONS ${LIB_DEFINES})
  endif()
  if(LIB_OPTIONS)
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_OPTIONS ${LIB_OPTIONS})
  endif()
endfunction()

web_library(glm::glm INCLUDES ${web_include})
web_library(nlohmann_json::nlohmann_json INCLUDES ${web_include})
web_library(SQLite::SQLite3 INCLUDES ${web_include} LIBS ${web_lib}/libsqlite3.a)
web_library(PkgConfig::BULLET INCLUDES ${web_include}/bullet
  LIBS ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
web_library(PkgConfig::SDL2 INCLUDES ${web_include}/SDL2 LIBS ${web_lib}/libSDL2.a)
web_library(PkgConfig::VORBISFILE INCLUDES ${web_include}
  LIBS ${web_lib}/libvorbis.a ${web_lib}/libogg.a)
# WebGL 2 is OpenGL ES 3.0 through emscripten's own GL library: no loader.
web_library(PkgConfig::EPOXY OPTIONS -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Dear ImGui ships as sources: built here with its SDL and OpenGL ES 3 back ends.
set(imgui_dir ${CHECKPOINT_WEB_PREFIX}/imgui)
add_library(web_imgui STATIC ${imgui_dir}/imgui.cpp ${imgui_dir}/imgui_draw.cpp
  ${imgui_dir}/imgui_tables.cpp ${imgui_dir}/imgui_widgets.cpp ${imgui_dir}/imgui_stdlib.cpp
  ${imgui_dir}/backends/imgui_impl_sdl.cpp ${imgui_dir}/backends/imgui_impl_opengl3.cpp)
target_include_directories(web_imgui SYSTEM PUBLIC ${imgui_dir} ${web_include}/SDL2)
target_compile_definitions(web_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
add_library(PkgConfig::IMGUI ALIAS web_imgui)

set(STB_INCLUDE_DIR ${web_include}/stb)

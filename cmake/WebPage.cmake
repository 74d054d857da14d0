# The browser page: the `checkpoint` module with the assets packed in, the page around it and
# the scripts it runs. The generated assets (sounds, figures) come from a desktop build, whose
# generators cannot run in the browser's toolchain.
set(CHECKPOINT_HOST_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH
  "A desktop build whose generated-assets/ the page packs")
set(host_assets ${CHECKPOINT_HOST_BUILD}/generated-assets)
if(NOT EXISTS ${host_assets}/prefabs)
  message(FATAL_ERROR "No generated assets in '${host_assets}': build the desktop game first")
endif()

# The packed file system holds assets/ at /assets, the generated assets at /generated-assets and
# the scenario scripts (the desktop's and the browser test's own) at /scenarios.
target_compile_definitions(platform_core PUBLIC
  CHECKPOINT_GENERATED_ASSET_DIR="/generated-assets")

set(web_dir ${CMAKE_SOURCE_DIR}/web)
set(dejavu /usr/share/fonts/truetype/dejavu)
set_target_properties(checkpoint PROPERTIES SUFFIX ".js")
target_link_options(checkpoint PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']"
  "SHELL:--pre-js ${web_dir}/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${host_assets}@/generated-assets"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/scenarios@/scenarios"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/web/scenarios@/scenarios"
  # The UI's typeface, from the machine's fonts-dejavu-core, where the desktop finds it.
  "SHELL:--preload-file ${dejavu}/DejaVuSans.ttf@${dejavu}/DejaVuSans.ttf"
  "SHELL:--preload-file ${dejavu}/DejaVuSans-Bold.ttf@${dejavu}/DejaVuSans-Bold.ttf"
  "SHELL:--js-library ${web_dir}/library.js")
# The packed files are read at link time: a changed asset or script links the page again.
file(GLOB_RECURSE packed_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*
  ${host_assets}/* ${CMAKE_SOURCE_DIR}/tests/scenarios/* ${CMAKE_SOURCE_DIR}/tests/web/scenarios/*)
set_property(TARGET checkpoint APPEND PROPERTY LINK_DEPENDS ${web_dir}/pre.js
  ${web_dir}/library.js ${packed_files})

# The page, its style and its script sit beside the module, copied again whenever they change.
set(page_files index.html page.css page.js)
set(page_outputs "")
foreach(file ${page_files})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${web_dir}/${file} ${CMAKE_BINARY_DIR}/${file}
    DEPENDS ${web_dir}/${file}
    VERBATIM)
  list(APPEND page_outputs ${CMAKE_BINARY_DIR}/${file})
endforeach()
add_custom_target(web_page ALL DEPENDS ${page_outputs})
add_dependencies(checkpoint web_page)

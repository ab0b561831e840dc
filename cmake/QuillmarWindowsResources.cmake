# quillmar_windows_resources(<target>)
# Gives a Windows executable the launcher's resources: the version block, the icon group made
# from the PNGs in icons/ and the application manifest (packaging/quillmar.rc). Does nothing
# when not building for Windows, so callers need no condition of their own.
#
# The resource compiler is CMake's RC language (windres with MinGW, rc.exe with Visual Studio);
# enable_language() is only allowed at file scope, so it happens when this file is included.
if(WIN32)
  enable_language(RC)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()

set(QUILLMAR_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR}/../packaging)

function(quillmar_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_path(ABSOLUTE_PATH QUILLMAR_RESOURCES_DIR NORMALIZE OUTPUT_VARIABLE packaging)
  cmake_path(GET packaging PARENT_PATH root)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  # The icon group's images, in their order in the executable: the first (32 px) is also the
  # default window icon, so it leads.
  set(images)
  foreach(size 32 16 24 48 64 256)
    list(APPEND images ${root}/icons/${size}x${size}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${out}/quillmar.ico
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND Python3::Interpreter ${packaging}/windows/make_ico.py ${out}/quillmar.ico ${images}
    DEPENDS ${images} ${packaging}/windows/make_ico.py
    VERBATIM)
  # The resource compiler finds quillmar.ico and the manifest through these include folders; it
  # does not report them as dependencies, so they are listed here.
  set(rc ${packaging}/quillmar.rc)
  set_source_files_properties(${rc} PROPERTIES
    INCLUDE_DIRECTORIES "${out};${packaging}"
    OBJECT_DEPENDS "${out}/quillmar.ico;${packaging}/quillmar.exe.manifest")
  target_sources(${target} PRIVATE ${rc})
endfunction()

# cmake -DBUILD_DIR=... -DWORK_DIR=... -DDESKTOP_ID=... -P install_check.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(expected
  bin/ostrel_ics
  libexec/ostrel-ics/ostrel_demo_server
  share/applications/${DESKTOP_ID}.desktop
  share/metainfo/${DESKTOP_ID}.metainfo.xml
  share/icons/hicolor/scalable/apps/${DESKTOP_ID}.svg
  share/systemd/user/ostrel-ics-headless@.service
  ${MODULES})
if(PNG_ICONS)
  foreach(size ${ICON_SIZES})
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${DESKTOP_ID}.png)
  endforeach()
endif()
foreach(path ${expected})
  if(NOT EXISTS ${prefix}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
  message(FATAL_ERROR "desktop-file-validate and appstreamcli are needed "
                      "(apt install desktop-file-utils appstream)")
endif()
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${prefix}/share/applications/${DESKTOP_ID}.desktop
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result OR NOT output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate:\n${output}")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic
                        ${prefix}/share/metainfo/${DESKTOP_ID}.metainfo.xml
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
  message(FATAL_ERROR "appstreamcli validate:\n${output}")
endif()

# The user service starts the program where this install put it, and the
# service manager accepts the unit (where systemd is here to ask).
set(unit ${prefix}/share/systemd/user/ostrel-ics-headless@.service)
file(STRINGS ${unit} exec_start REGEX "^ExecStart=")
if(NOT exec_start MATCHES "^ExecStart=${prefix}/bin/ostrel_ics ")
  message(FATAL_ERROR "the service does not start the installed program: ${exec_start}")
endif()
if(SYSTEMD_ANALYZE)
  # A template cannot be verified itself: an instance of it can.
  set(units ${WORK_DIR}/units)
  file(MAKE_DIRECTORY ${units} ${WORK_DIR}/runtime)
  file(CHMOD ${WORK_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  configure_file(${unit} ${units}/ostrel-ics-headless@check.service COPYONLY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${WORK_DIR}/runtime
                          ${SYSTEMD_ANALYZE} verify --user ${units}/ostrel-ics-headless@check.service
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result)
    message(FATAL_ERROR "systemd-analyze verify:\n${output}")
  endif()
endif()

# The installed program reads its settings from the user's config folder and
# writes its logs beside them. The server is a closed port of this machine.
set(home ${WORK_DIR}/home)
set(config ${home}/.config/ostrel-ics)
file(MAKE_DIRECTORY ${config})
file(WRITE ${config}/ostrel_ics.ini
  "[Server]\nName=Nowhere\nHost=127.0.0.1\nPort=1\nLog=ostrel_ics.log\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME HOME=${home}
                        ${prefix}/bin/ostrel_ics --headless
                TIMEOUT 60 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT EXISTS ${config}/ostrel_ics.log)
  message(FATAL_ERROR "no connection log in ${config} (exit ${result}):\n${output}")
endif()
file(GLOB beside ${prefix}/bin/ostrel_ics.*)
if(beside)
  message(FATAL_ERROR "files written beside the installed program: ${beside}")
endif()
# --ini still wins, and the logs follow it.
set(own ${WORK_DIR}/own)
file(MAKE_DIRECTORY ${own})
file(WRITE ${own}/mine.ini "[Server]\nName=Nowhere\nHost=127.0.0.1\nPort=1\nLog=mine.log\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME HOME=${home}
                        ${prefix}/bin/ostrel_ics --headless --ini ${own}/mine.ini
                TIMEOUT 60 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT EXISTS ${own}/mine.log OR EXISTS ${config}/mine.log)
  message(FATAL_ERROR "--ini did not take the log with it (exit ${result}):\n${output}")
endif()
message(STATUS "installed, validated, settings in ${config}")

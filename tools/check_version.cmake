# The version is set once, in the top CMakeLists.txt's project() (the one --version prints); the
# package's changelog and the AppStream data's latest release must name the same one.
#   cmake [-DCHANGELOG=F] [-DMETAINFO=F] -P tools/check_version.cmake
get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
if(NOT CHANGELOG)
  set(CHANGELOG ${root}/debian/changelog)
endif()
if(NOT METAINFO)
  set(METAINFO ${root}/desktop/org.example.qarn.Player.metainfo.xml)
endif()

file(READ ${root}/CMakeLists.txt text)
if(NOT text MATCHES "project\\(QarnPlayer VERSION ([0-9.]+)")
  message(FATAL_ERROR "CMakeLists.txt: no project(QarnPlayer VERSION ...)")
endif()
set(version ${CMAKE_MATCH_1})

# The first entry is the newest.
file(STRINGS ${CHANGELOG} first LIMIT_COUNT 1)
if(NOT first MATCHES "^qarn-player \\(([^)]+)\\)")
  message(FATAL_ERROR "${CHANGELOG}: the first line names no qarn-player version")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "${CHANGELOG} is at ${CMAKE_MATCH_1}, the program at ${version}")
endif()

file(READ ${METAINFO} text)
if(NOT text MATCHES "<release version=\"([^\"]+)\"")
  message(FATAL_ERROR "${METAINFO}: no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "${METAINFO}'s latest release is ${CMAKE_MATCH_1}, the program is at ${version}")
endif()

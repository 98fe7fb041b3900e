# The version check passes the tree and refuses a changelog or AppStream release that differs.
function(expect_refused name)
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0 OR NOT out MATCHES "0\\.0\\.9")
    message(FATAL_ERROR "${name}: a differing version was not refused by name:\n${out}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/changelog "qarn-player (0.0.9) unstable; urgency=medium\n")
file(WRITE ${WORK}/metainfo.xml "<releases><release version=\"0.0.9\" date=\"2026-01-01\"/>")
expect_refused(changelog -DCHANGELOG=${WORK}/changelog)
expect_refused(metainfo -DMETAINFO=${WORK}/metainfo.xml)

execute_process(COMMAND ${CMAKE_COMMAND} -P ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the tree's versions differ:\n${out}")
endif()

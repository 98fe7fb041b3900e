# Runs the layer check on small trees: each bad include must be refused by name, and the real
# tree must pass.
function(expect_refused name file content)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${file} "${content}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${root} -DQTCORE=${QTCORE} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${name}: accepted ${file}")
  endif()
  if(NOT out MATCHES "${file}")
    message(FATAL_ERROR "${name}: the refusal does not name ${file}:\n${out}")
  endif()
endfunction()

expect_refused(gui core/paths/A.cpp "#include <QImage>\n")
expect_refused(widgets core/paths/A.cpp "#include <QtWidgets/QWidget>\n")
expect_refused(network core/a/A.h "#include <QLocalSocket>\n")
expect_refused(platform-header core/a/A.cpp "#include \"platform/Files.h\"\n")
expect_refused(posix core/a/A.cpp "#include <unistd.h>\n")
expect_refused(posix-in-ui ui/A.cpp "#include <sys/stat.h>\n")
expect_refused(upward platform/A.cpp "#include \"ui/ErrorBox.h\"\n")
expect_refused(engine-in-ui ui/A.cpp "#include \"media/engine/MpvEngine.h\"\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${SRC} -DQTCORE=${QTCORE} -P ${CHECK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the tree itself is refused:\n${out}")
endif()

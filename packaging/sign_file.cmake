# Signs one Windows program in place with the configured code-signing certificate:
#   cmake -DFILE=<exe> -DCERT=<pem> -DKEY=<pem> -DTOOL=<osslsigncode> -P sign_file.cmake
# The packaging step runs it on the staged launcher, and makensis on the installer and its
# uninstaller once they are written.
if(NOT FILE OR NOT CERT OR NOT KEY OR NOT TOOL)
  message(FATAL_ERROR "usage: cmake -DFILE=<exe> -DCERT=<pem> -DKEY=<pem> -DTOOL=<osslsigncode> -P sign_file.cmake")
endif()
set(signed "${FILE}.signed")
file(REMOVE "${signed}")
execute_process(COMMAND "${TOOL}" sign -certs "${CERT}" -key "${KEY}" -h sha256 -n Quillmar
                        -i https://quillmar.com/ -in "${FILE}" -out "${signed}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  file(REMOVE "${signed}")
  message(FATAL_ERROR "osslsigncode could not sign ${FILE}")
endif()
file(RENAME "${signed}" "${FILE}")

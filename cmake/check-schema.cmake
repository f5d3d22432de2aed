# Runs a command that writes a JSON or XML document and checks it against
# its schema, for ctest: JSON with python3's jsonschema, XML with xmllint.
#   cmake -DCMD=<;-list> -DSTATUS=<n> -DSCHEMA=<file> -DDOCUMENT=<file>
#         [-DFROM_STDOUT=1] [-DWORKDIR=<dir>] [-DREGEX=<regex the document matches>] -P check-schema.cmake
if(FROM_STDOUT)
  execute_process(COMMAND ${CMD} WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE status OUTPUT_FILE ${DOCUMENT}
    ERROR_VARIABLE err)
else()
  execute_process(COMMAND ${CMD} WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE status OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
endif()
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${out}${err}")
endif()
if(SCHEMA MATCHES "\\.xsd$")
  execute_process(COMMAND xmllint --noout --schema ${SCHEMA} ${DOCUMENT} RESULT_VARIABLE valid
    OUTPUT_VARIABLE said ERROR_VARIABLE said)
else()
  execute_process(COMMAND python3 -c
    "import json, sys, jsonschema; jsonschema.validate(json.load(open(sys.argv[1], encoding='utf-8')), json.load(open(sys.argv[2])))"
    ${DOCUMENT} ${SCHEMA} RESULT_VARIABLE valid OUTPUT_VARIABLE said ERROR_VARIABLE said)
endif()
if(NOT valid EQUAL 0)
  message(FATAL_ERROR "${DOCUMENT} does not follow ${SCHEMA}:\n${said}")
endif()
if(DEFINED REGEX)
  file(READ ${DOCUMENT} text)
  if(NOT text MATCHES "${REGEX}")
    message(FATAL_ERROR "${DOCUMENT} does not match: ${REGEX}")
  endif()
endif()
message("${DOCUMENT} follows ${SCHEMA}")

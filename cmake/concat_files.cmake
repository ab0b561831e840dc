# Script mode: writes the files of FILES (a ;-list), in order, into OUTPUT.
set(out "")
foreach(path IN LISTS FILES)
  file(READ "${path}" text)
  string(APPEND out "${text}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${out}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

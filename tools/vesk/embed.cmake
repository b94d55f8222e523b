# Writes OUTPUT, a C++ source holding the text of files: the catalogue of
# hard inputs (CATALOGUE_DIR/NAME.txt for each NAME of NAMES) and the recorded
# digests (DIGESTS, shown as DIGESTS_NAME; an empty text when the file is not
# there).  Run by the build whenever one of them changes:
#   cmake -DOUTPUT=... -DCATALOGUE_DIR=... -DNAMES="a;b" -DDIGESTS=... -DDIGESTS_NAME=... -P embed.cmake
function(bytes path var)
  file(READ ${path} hex HEX)
  string(REGEX REPLACE "(..)" "'\\\\x\\1'," hex "${hex}")
  set(${var} "${hex}" PARENT_SCOPE)
endfunction()

set(text "// Written by tools/vesk/embed.cmake at build time from the files it names.\n")
string(APPEND text "#include \"selftest_data.h\"\n\nnamespace vesk_tool {\n\nnamespace {\n")
set(table "")
set(index 0)
foreach(name IN LISTS NAMES)
  bytes(${CATALOGUE_DIR}/${name}.txt b)
  string(APPEND text "const char kFile${index}[] = {${b}'\\0'};\n")
  string(APPEND table "    {\"${name}\", kFile${index}, sizeof kFile${index} - 1},\n")
  math(EXPR index "${index} + 1")
endforeach()
if(EXISTS ${DIGESTS})
  bytes(${DIGESTS} b)
  string(APPEND text "const char kDigests[] = {${b}'\\0'};\n")
  set(digests "{\"${DIGESTS_NAME}\", kDigests, sizeof kDigests - 1}")
else()
  set(digests "{\"${DIGESTS_NAME}\", nullptr, 0}")
endif()
string(APPEND text "}  // namespace\n\nconst EmbeddedFile kCatalogueFiles[] = {\n${table}};\n")
string(APPEND text "const size_t kCatalogueFileCount = ${index};\n")
string(APPEND text "const EmbeddedFile kRecordedDigests = ${digests};\n\n}  // namespace vesk_tool\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)

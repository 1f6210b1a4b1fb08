# Writes a C++ source holding the bytes of INPUT as the array NAME and its
# size as NAMESize. Run with cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include <cstddef>
#include <cstdint>

extern const std::uint8_t ${NAME}[];
extern const std::size_t ${NAME}Size;
const std::uint8_t ${NAME}[] = {
    ${bytes}
};
const std::size_t ${NAME}Size = sizeof ${NAME};
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

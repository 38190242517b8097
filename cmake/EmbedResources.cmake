# Writes a C++ source that holds a compiled .res as the module's resource section.
#   cmake -DINPUT=<file.res> -DOUTPUT=<file.cpp> -DORIGIN=<file.rc> -P EmbedResources.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keeps the file readable in a diff of two builds.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.partial
"// Generated from ${ORIGIN} by add_device_resources; do not edit.
// The compiled .res of the module, read by the device's loader.
extern \"C\" __attribute__((visibility(\"default\"), aligned(4))) const unsigned char CeModuleResources[${size}] = {
    ${bytes}
};
extern \"C\" __attribute__((visibility(\"default\"))) const unsigned int CeModuleResourcesSize = ${size};
")
file(RENAME ${OUTPUT}.partial ${OUTPUT})

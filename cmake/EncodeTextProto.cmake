# Encodes a protobuf text-format file into the binary wire format with protoc, for the build.
#   cmake -DPROTOC=<protoc> -DPROTO_PATH=<import dir> -DPROTO=<schema.proto> -DMESSAGE=<root message>
#         -DINPUT=<file.txtpb> -DOUTPUT=<file.bytes> -P EncodeTextProto.cmake
# protoc reads the text on stdin and writes the bytes to stdout, which a build rule cannot
# redirect portably; hence this script. A text that does not parse fails the build with protoc's
# message (line and column) and leaves no output behind.
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
execute_process(
    COMMAND "${PROTOC}" -I "${PROTO_PATH}" "--encode=${MESSAGE}" "${PROTO}"
    INPUT_FILE "${INPUT}"
    OUTPUT_FILE "${OUTPUT}.part"
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}.part")
    message(FATAL_ERROR "${INPUT} is not a valid ${MESSAGE} text (protoc line:column):\n${errors}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")

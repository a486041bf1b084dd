# Writes OUTPUT: a C++ file defining the const char* NAME with the bytes of INPUT.
file(READ ${INPUT} text)
file(WRITE ${OUTPUT} "extern const char* const ${NAME};\nconst char* const ${NAME} = R\"qarn_text(${text})qarn_text\";\n")

# cmake -DFROM=file -DTO=file -P copy_if_missing.cmake
if(NOT EXISTS "${TO}")
    file(COPY_FILE "${FROM}" "${TO}")
endif()

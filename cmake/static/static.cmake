# Included right after project() for a static build (the QEMU test's, the
# 32-bit build of the boot image): a static binary needs nothing on the
# machine but the kernel. The libraries are
# looked for as archives only.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static")

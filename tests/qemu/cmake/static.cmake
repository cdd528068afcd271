# Included right after project() for the QEMU test's build: a static binary,
# so the guest needs nothing but the kernel and busybox. The libraries are
# looked for as archives only.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static")

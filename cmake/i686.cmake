# The 32-bit x86 build (build-i686/, ./make-boot-image): g++ -m32 from
# Debian's g++-multilib, with the i386 libraries of the multiarch tree.
# Files and times are 64-bit as on x86-64: a 32-bit off_t stops at 2 GB
# and a 32-bit time_t in 2038, and neither may differ between the builds.
# Used with cmake/static/static.cmake: the program must run on a boot image
# that has no shared libraries.
set(CMAKE_C_FLAGS_INIT "-m32 -march=i686 -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-m32 -march=i686 -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")

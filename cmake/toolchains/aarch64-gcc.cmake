# aarch64 Linux with Debian's GCC cross compiler (g++-aarch64-linux-gnu).
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)

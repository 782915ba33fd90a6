# The major version of the LLVM tools every Clang build uses (clang, lld,
# clang-tidy, the sanitizer and libFuzzer runtimes): the versioned programs
# are named, so that an image whose plain `clang` is another version still
# builds with runtimes that match. scripts/install-deps.sh reads this line
# too.
set(VELMOR_LLVM_MAJOR 14)

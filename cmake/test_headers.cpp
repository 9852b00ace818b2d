// Nothing of its own: the target that compiles the tests' precompiled
// header once for every test (cmake/dvanast.cmake).

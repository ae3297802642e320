#pragma once
// The environment that the top CMakeLists.txt gives every test: headless Qt and the sanitizers' options
// with the leak suppressions. A test started without it would run without them and could pass where it
// should fail, so each test program checks it before it runs anything.

namespace vordane::test {

// True when every variable of the list is set to its value; names each one that is not on stderr.
bool HasTestEnvironment();

}  // namespace vordane::test

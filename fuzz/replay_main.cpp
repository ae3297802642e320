// Feeds every file of the folders (or files) named on the command line to the fuzz target once.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// A plain main for a fuzz target linked beside it: each input is read whole into memory and passed
// on in turn, and since the targets abort on a failed check, the closing count prints only when
// none did.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void RunOne(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  int inputs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      // Not recursive: files in subfolders are neither run nor counted.
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) {
          RunOne(entry.path());
          ++inputs;
        }
      }
    } else {
      RunOne(path);
      ++inputs;
    }
  }
  // The empty input, with a null pointer, runs even without files but stays uncounted.
  LLVMFuzzerTestOneInput(nullptr, 0);
  std::printf("replayed %d inputs\n", inputs);
  // An empty folder gives 0 inputs and exit code 1, so a run that replayed nothing does not pass.
  return inputs > 0 ? 0 : 1;
}

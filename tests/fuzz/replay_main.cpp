// Runs a fuzz target over saved inputs without libFuzzer, so that the seed corpus and every
// input that once made a target fail are replayed by the normal test run, under whatever
// compiler and sanitizers that build uses. Arguments are files or folders of files; a crash,
// a sanitizer report or an abort of the target fails the run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool replayFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << std::endl;
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " FILE-OR-FOLDER..." << std::endl;
        return 2;
    }
    int replayed = 0;
    for (int i = 1; i < argc; i++) {
        std::filesystem::path arg(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(arg);
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            if (!replayFile(file))
                return 1;
            replayed++;
        }
    }
    if (replayed == 0) {
        std::cerr << "no inputs found" << std::endl;
        return 1;
    }
    std::cout << "replayed " << replayed << " inputs" << std::endl;
    return 0;
}

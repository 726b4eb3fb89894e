// Stands in for the widget in the launcher's end-to-end tests: it writes where it runs and what
// arguments it got to the file named by ORVANE_FAKE_WIDGET_RECORD, then stays alive until the
// test lets it go (a file of that name plus ".go"), so the test can see that the launcher did not
// wait for it.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const char* record = std::getenv("ORVANE_FAKE_WIDGET_RECORD");
    if (!record)
        return 2;
    const fs::path out = fs::u8path(record);
    const fs::path partial = fs::u8path(std::string(record) + ".part");
    {
        std::ofstream f(partial, std::ios::binary);
        f << fs::current_path().u8string() << "\n" << (argc - 1) << "\n";
        for (int i = 1; i < argc; ++i)
            f << argv[i] << "\n";
    }
    std::error_code ec;
    fs::rename(partial, out, ec);

    const fs::path go = fs::u8path(std::string(record) + ".go");
    for (int i = 0; i < 1200 && !fs::exists(go, ec); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ofstream(fs::u8path(std::string(record) + ".done")) << "done\n";
    return 0;
}

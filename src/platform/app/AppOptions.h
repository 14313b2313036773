#pragma once
// Command-line options of the program.
#include <optional>
#include <string>
#include <vector>

namespace carrom {

struct AppOptions {
    bool headless = false;
    bool virtualTime = false;  // headless frames back to back, clocks advanced by frameTime
    bool dev = false;          // development run: local reference server
    double seconds = 0;        // stop after this much game-clock time (0 = run until quit)
    double frameTime = 1.0 / 60.0;
    int targetFrameRate = 60;
    int windowWidth = 540, windowHeight = 960;
    std::string scene;              // first screen
    std::string automationPath;     // Unix socket of the automation driver
    std::string profileDir;         // every setting, credential file, device id and cache of the run
    std::string serverOrigin;       // development runs: the reference server's http(s) origin
    bool help = false;              // print the usage and exit
    bool verbose = false;           // Info lines on the console too (the log file always has them)
    std::vector<std::string> rest;  // options the platform does not know, for the game to read

    // Returns an error text for bad input, else nullopt.
    static std::optional<std::string> Parse(int argc, char** argv, AppOptions& out);
    // Value of a game option "--name value" kept in `rest`, if present.
    std::optional<std::string> Get(const std::string& name) const;
    bool Has(const std::string& name) const;

    // Options the game reads from `rest`, declared by the screens that read them, so that the
    // usage lists them and an option nobody declared is refused.
    struct OptionHelp {
        std::string name;   // "--practice"
        std::string value;  // "LEVEL", or empty for a switch
        std::string help;
    };
    static void DeclareGameOption(OptionHelp option);
    static const std::vector<OptionHelp>& GameOptions();
    // The first option in `rest` that no one declared, if any.
    std::optional<std::string> UndeclaredOption() const;
    // Every option, one a line.
    static std::string Usage();
};

}  // namespace carrom

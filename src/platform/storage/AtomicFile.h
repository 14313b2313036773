#pragma once
// AtomicFile: whole-file replacement that a crash or power cut cannot leave half written,
// and loading of JSON object files that sets a corrupt file aside instead of failing.
#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/core/OpResult.h"

namespace carrom {

class AtomicFile {
public:
    // Writes a temporary file beside `file`, fsyncs it, renames it over `file` and fsyncs
    // the directory: readers see the old contents or the new, never a mix.
    static OpResult Write(const std::filesystem::path& file, std::string_view contents, mode_t mode = 0600);

    // The JSON object in `file`; an empty object when the file is missing. A file that does
    // not hold a JSON object is renamed to "<name>.corrupt-<unix time>" with a warning
    // under `tag`. Temporary files left by an interrupted Write are removed.
    static nlohmann::json LoadJsonObject(const std::filesystem::path& file, std::string_view tag);

    // The prefix of temporary names, for tests that look for leftovers.
    static std::string TempPrefix(const std::filesystem::path& file) {
        return file.filename().string() + ".tmp-";
    }
};

}  // namespace carrom

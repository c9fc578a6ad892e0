#pragma once
// Compiles one resource script (.ovr) into the stored forms that the readers of
// platform/core/resource_templates.h read. Runs at build time only; the program never parses a
// script. A script is line-based: each statement opens with a resource kind (strings, window,
// menu, accelerators, msgbox, bitmap, cursor) and its number, and a "{" block holds its contents.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class cResourceCompiler {
public:
    struct Resource {
        uint16_t myType = 0;
        uint16_t myNumber = 0;
        std::vector<uint8_t> myBytes;
    };

    struct Output {
        std::vector<Resource> myResources;            // in script order
        std::vector<std::filesystem::path> myInputs;  // the image files the script names
    };

    // A fault in the script: "notices.ovr:12: string id 13034 appears twice in list 13246".
    class xScriptError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // theScript names the script in messages and resolves the image files it names.
    static Output Compile(std::string_view theText, const std::filesystem::path& theScript);
};

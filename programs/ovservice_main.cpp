// ovservice: the local service, a peer that speaks the client's service protocol on a loopback
// port, for trying and testing the client without an account anywhere.
//
//   ovservice serve --root R [--port N | --port 0 --port-file F] [--control S] [--fault "..."]...
//                   [--tls-cert PEM --tls-key PEM]
//   ovservice seed --content DIR --root R [--designs DIR] [--force]
//
// The built-in designs come from the design build's output, by default the bookdesigns directory
// of the build tree that holds this program.

#include "platform/bdlc/bdl_entries.h"
#include "localservice/service.h"
#include "localservice/service_store.h"
#include "platform/core/program_exit.h"
#include "resources/program_resources.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: ovservice serve --root DIR [--port N | --port 0 --port-file FILE] [--control SOCKET]"
                 " [--fault \"COMMAND\"]... [--tls-cert FILE --tls-key FILE]\n"
                 "       ovservice seed --content DIR --root DIR [--designs DIR] [--force]\n");
    return 2;
}

std::filesystem::path DefaultRoot()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "orvane-service";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local/share/orvane-service";
}

// <build>/bookdesigns beside <build>/programs/ovservice, when it is there.
std::filesystem::path DefaultDesigns()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const std::filesystem::path designs = program.parent_path().parent_path() / "bookdesigns";
    return std::filesystem::is_directory(designs, error) ? designs : std::filesystem::path();
}

int Seed(int argc, char** argv)
{
    lsSeedOptions options;
    options.myRoot = DefaultRoot();
    options.myDesigns = DefaultDesigns();
    for (int i = 2; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--force") {
            options.myForce = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        if (option == "--content")
            options.myContent = value;
        else if (option == "--root")
            options.myRoot = value;
        else if (option == "--designs")
            options.myDesigns = value;
        else
            return Usage();
    }
    if (options.myContent.empty())
        return Usage();
    try {
        const std::vector<std::string> errors = SeedServiceStore(options);
        for (const std::string& error : errors)
            std::fprintf(stderr, "%s\n", error.c_str());
        if (!errors.empty()) {
            std::fprintf(stderr, "ovservice: nothing seeded (%zu errors)\n", errors.size());
            return 1;
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "ovservice: %s\n", failure.what());
        return 1;
    }
    std::fprintf(stderr, "ovservice: seeded %s\n", options.myRoot.string().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The string lists of the classes the service shares with the client (the mail services).
    InstallProgramResources();
    // The content's own book designs are compiled as the client compiles them.
    RegisterBDLCompilerModule();
    cProgramExit::Guard theExitSteps;   // the exit steps (the store's close) run before the statics go
    if (argc >= 2 && std::string_view(argv[1]) == "seed")
        return Seed(argc, argv);
    if (argc < 2 || std::string_view(argv[1]) != "serve")
        return Usage();
    lsService::Options options;
    options.myRoot = DefaultRoot();
    for (int i = 2; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        if (option == "--root")
            options.myRoot = value;
        else if (option == "--port") {
            char* end = nullptr;
            const unsigned long port = std::strtoul(value, &end, 10);
            if (!*value || *end || port > 65535)
                return Usage();
            options.myPort = uint16_t(port);
        } else if (option == "--port-file")
            options.myPortFile = value;
        else if (option == "--control")
            options.myControlSocket = value;
        else if (option == "--fault")
            options.myFaults.emplace_back(value);
        else if (option == "--tls-cert")
            options.myTlsCertificate = value;
        else if (option == "--tls-key")
            options.myTlsKey = value;
        else
            return Usage();
    }
    try {
        std::unique_ptr<lsService> service = lsService::Start(options);
        std::fprintf(stderr, "ovservice: listening on 127.0.0.1:%u\n", unsigned(service->GetPort()));
        return service->Run();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "ovservice: %s\n", failure.what());
        return 1;
    }
}

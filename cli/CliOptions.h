// Everything the command line says, as parsed; the commands turn it into engine settings.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvel::cli {

struct TCliOptions {
    std::string Command;                 // "create", "add", "list", ...
    std::string Archive;
    std::vector<std::string> Paths;      // paths or masks after the archive

    // Password sources, in the order they are taken.
    std::optional<std::string> Password;
    std::optional<std::string> PasswordFile;
    bool NoPassword = false;                // create: an unencrypted archive on purpose
    std::optional<std::string> NewPasswordFile;  // passwd: the new password's first line
    // The cost of the protected mode's Argon2id (create, passwd); the program's defaults otherwise.
    std::optional<uint32_t> KdfPasses;
    std::optional<uint32_t> KdfMemory;      // KiB

    // New items.
    std::optional<std::string> Method;      // zip|bzip|ppm or a display name
    std::optional<int> Level;               // compression mode 0..9
    std::optional<std::string> Encryption;  // rijndael-256 ... or a display name
    std::string BaseDir;
    std::string StorePath = "relative";
    bool Recurse = true;
    bool FollowLinks = false;               // store what symbolic links to files point at
    std::vector<std::string> Exclude;
    std::vector<std::string> Store;
    std::string Zip64 = "auto";
    uint32_t Threads = 0;                   // worker threads per item: 0 = one per core, 1 = none
    bool NoFlush = false;                   // written files are not flushed to disk

    // New archives.
    bool Force = false;
    bool Empty = false;                     // create: an archive without items on purpose
    std::optional<std::string> Split;
    std::optional<std::string> FirstVolume;
    std::optional<std::string> Naming;      // default: classic for ZIP archives (x.z01), advanced otherwise
    std::optional<std::string> Sfx;
    std::optional<std::string> Format;      // zip|kvx; default zip for names ending in .zip

    // Extraction.
    std::string Output;
    bool ToStdout = false;                  // the items' bytes to standard output, nothing on disk
    std::optional<std::string> Overwrite;
    bool Flat = false;
    bool KeepAbsoluteLinks = false;         // links to absolute paths are made as stored
    bool StopOnError = false;               // a failing item stops the extraction (default: skip, go on)

    // Output.
    bool All = false;
    bool Json = false;
    bool Quiet = false;
    std::optional<std::string> SetComment;
};

}  // namespace sorvel::cli

#pragma once
// Pure text rules for paths: taking a path apart, joining, shortening for
// page footers, extensions and file names, and the documents folder of the
// open project. None of them touches the file system; every input yields a
// text. On this platform the folder separator is "/"; positions are 1-based
// where the rules speak of positions, and "last" means rightmost.

#include <optional>
#include <string>

namespace bau {

inline constexpr char kPathSeparator = '/';

// Splits a path into folder (with its closing separator), file name,
// extension (without ".") and drive. The base name (the file name up to its
// first ".") is written only when the path has a folder part and the file
// name has a "." after its first character; otherwise it is left as passed.
void D_PfadZerlegen(const std::string& pfad, std::string& ordner, std::string& dateiName,
                    std::string& extension, std::string& laufwerk,
                    std::string* basisName = nullptr);

// A path of at most 50 characters unchanged; a longer one as the start of its
// folder, "....." and the separator, then the file name (56 characters at most
// for file names up to 50 characters).
std::string D_PfadKuerzen(const std::string& pfad);

// The folder, a separator unless the folder already ends with one, and the
// name. Registry key paths pass '\\' as separator.
std::string D_PfadVerbinden(const std::string& ordner, const std::string& name,
                            char trenner = kPathSeparator);

// The extension with its "." when the last "." lies in the file name after
// its first character; else "".
std::string D_Extension(const std::string& pfad);

// The path without the extension D_Extension finds.
std::string D_OhneExtension(const std::string& pfad);

// With a folder: the file name with extension; without: the name before the
// last "."; without either: the path itself.
std::string D_DateiName(const std::string& pfad);

// The documents folder of the project opened last in this apartment (its path
// followed by ".qvdocs"); nothing before any project was opened.
std::optional<std::string> D_ProjektDokumentOrdner();

}  // namespace bau

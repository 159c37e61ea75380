#pragma once
#include <string>

// ASCII lower case: parameter names, options and file extensions compare without case.
std::string LowerCase(std::string text);

// Outputs are written to a temporary file beside their path and moved into place only when
// complete, so that a failed command leaves no partial file behind.
std::string TemporaryPathBeside(const std::string& path);
// Renames temp to path, keeping the permissions of a file it replaces; on failure removes
// temp and throws Failure (kExitOutput).
void MoveIntoPlace(const std::string& temp, const std::string& path);

// A new empty file in $TMPDIR (or /tmp) for data that has no place of its own, such as
// standard input and output; the caller removes it.
std::string TemporaryFile(const std::string& tag);
// Copies a whole file to standard output; throws Failure (kExitOutput) when it cannot.
void CopyToStandardOutput(const std::string& path);

// The file name without its folder and extension ("takes/riff.wav" gives "riff").
std::string StemOf(const std::string& path);

// Creates a folder and its parents; throws Failure (kExitOutput) when it cannot.
void MakeDirectory(const std::string& dir);

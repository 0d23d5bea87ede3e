// main.cpp - dpf, the package tool: the command table, option parsing and help.
//
//   dpf COMMAND [ARGUMENTS] [OPTIONS]      dpf --help      dpf COMMAND --help
//
// Quiet by default; errors go to standard error with a non-zero status: 1 when the work
// failed, 2 for a wrong command line.

#include <cstdio>
#include <cstring>
#include <string>

#include <tessarix/version.h>

#include "cleanup.h"
#include "commands.h"
#include "tool.h"

namespace {

using dpf::Arguments;

// One row per command: usage, summary and details feed the help texts, the two option lists decide
// how ParseArguments sorts each word, the word bounds are checked once parsing is done, and run
// receives the parsed Arguments.
struct Command {
  const char* name;
  const char* usage;
  const char* summary;
  const char* details;
  const char* valueOptions;  // options that take a value, separated by spaces
  const char* flagOptions;   // options without a value
  // The word counts include PKG; for example, "add" needs 2 (PKG and at least one FILE), and with
  // maximumWords -1 it takes any number of files.
  int minimumWords;
  int maximumWords;          // -1: any number
  int (*run)(const Arguments&);
};

// Appended to a command's help only when its valueOptions list holds "--password-file", so the
// table never repeats this text.
constexpr char kPasswordHelp[] =
    "  The password of a protected package comes from --password-file FILE (its first line),\n"
    "  from the environment variable DPF_PASSWORD, or from a prompt on the terminal (no echo);\n"
    "  never from the command line, where other users could read it.\n";

// The overview lists the commands in this order, and FindCommand returns the first row whose name
// matches. For "extract", the bounds 1 to 2 let through both PKG alone (with --all) and PKG NAME;
// which form goes with --all is not checked here.
constexpr Command kCommands[] = {
    {"list", "dpf list PKG [--json | --names]", "list the blocks of a package",
     "  One line per block: deleted mark (D), name, type, storage method, size, stored size, and\n"
     "  for images, tiles, fonts and sprites what the library reads from them. Control bytes in\n"
     "  names are shown as \\xNN. --json prints an object with a \"blocks\" array for scripts;\n"
     "  --names only the names of the live blocks, one a line, and never asks for a password\n"
     "  (the shell completion uses it).\n",
     "--password-file", "--json --names", 1, 1, dpf::RunList},
    {"info", "dpf info PKG", "show a package's header, protection and statistics",
     "  Version tag, copyright, dates, protection, size, the check value (a package whose check\n"
     "  value does not match its blocks is refused), block counts and the share of deleted data.\n",
     "--password-file", "", 1, 1, dpf::RunInfo},
    {"create", "dpf create PKG [--force]", "create an empty package",
     "  Refuses to replace an existing file unless --force is given.\n", "", "--force", 1, 1, dpf::RunCreate},
    {"add", "dpf add PKG FILE... [--name N] [--type T] [--method 0|1|2]", "add files as blocks",
     "  Adds each FILE as one block named after the file (or N, with one file) of type T (FILE).\n"
     "  Method 0 compresses (default), 1 stores, 2 scrambles. The package is created when it is\n"
     "  missing. Either every file is added or the package stays as it was.\n",
     "--name --type --method --password-file", "", 2, -1, dpf::RunAdd},
    {"extract",
     "dpf extract PKG NAME [--type T] [-o OUT] [--sanitize-names] [--force] | "
     "dpf extract PKG --all [-C DIR] [--sanitize-names] [--force]",
     "write blocks out as files",
     "  Writes the block NAME (of type T when several share the name) to OUT (\"-\": standard\n"
     "  output; default: a file named after the block in the current directory), or every live\n"
     "  block into DIR (default: the current directory; it must exist). A block name that is\n"
     "  not a safe file name (empty, \".\", \"..\", holding '/', '\\' or control characters) is\n"
     "  refused, or written under a safe name with --sanitize-names. Blocks sharing a name get\n"
     "  their type appended. Existing files are not replaced unless --force is given.\n",
     "--type -o -C --password-file", "--all --sanitize-names --force", 1, 2, dpf::RunExtract},
    {"rm", "dpf rm PKG NAME --type T", "delete a block",
     "  Marks the block deleted; its bytes stay in the file until \"dpf compact\".\n",
     "--type --password-file", "", 2, 2, dpf::RunRemove},
    {"compact", "dpf compact PKG", "drop deleted blocks from a package",
     "  Rewrites the package without its deleted blocks; does nothing when there are none.\n",
     "--password-file", "", 1, 1, dpf::RunCompact},
    {"protect", "dpf protect PKG [-o OUT | --in-place] [--force]", "write an encrypted copy",
     "  Writes a copy whose blocks are encrypted with a password (asked twice on a terminal) to\n"
     "  OUT, default PKG with its ending replaced by \"_secure.dpf\"; --in-place replaces PKG.\n",
     "-o --password-file", "--in-place --force", 1, 1, dpf::RunProtect},
    {"unprotect", "dpf unprotect PKG [-o OUT | --in-place] [--force]", "write a decrypted copy",
     "  Writes a plain copy of a protected package to OUT, default PKG with its ending replaced\n"
     "  by \"_unsecure.dpf\"; --in-place replaces PKG.\n",
     "-o --password-file", "--in-place --force", 1, 1, dpf::RunUnprotect},
    {"verify", "dpf verify PKG [-v]", "check that every block decodes",
     "  Opens the package (checking its check value), decodes every live block and reads every\n"
     "  image, tile, font and sprite through the library. Exit status 0 when all is well, 1 with\n"
     "  one line per fault on standard error otherwise. -v lists the blocks that passed.\n",
     "--password-file", "-v", 1, 1, dpf::RunVerify},
    {"convert", "dpf convert PKG [-o OUT] [--force]", "convert a version 3 package to version 4",
     "  Replaces PKG by its version 4 form and keeps the original as PKG with its ending replaced\n"
     "  by \"_v3.dpf\" (by \"_v3_2.dpf\", \"_v3_3.dpf\", ... when that name is taken), or writes the\n"
     "  new form to OUT and leaves PKG alone. A version 4 package is left as it is. No other\n"
     "  command opens a version 3 package.\n",
     "-o", "--force", 1, 1, dpf::RunConvert},
    {"add-image", "dpf add-image PKG IMAGE.bmp|IMAGE.png [--name N]", "store a picture as an image block",
     "  Stores a BMP or PNG picture (a PNG keeps its alpha channel) as an \"IMG\" block named N\n"
     "  (default: the file name without ending).\n",
     "--name --password-file", "", 2, 2, dpf::RunAddImage},
    {"export-image", "dpf export-image PKG NAME OUT.bmp|OUT.png", "write an image block as a picture",
     "  Reads the \"IMG\" block NAME and writes it as a PNG file (with its alpha channel) when OUT\n"
     "  ends in \".png\", else as a BMP file.\n",
     "--password-file", "", 3, 3, dpf::RunExportImage},
};

// Whether a word stands in a space-separated list.
bool Listed(const char* list, const std::string& word) {
  // Padding both sides with spaces makes only whole words match. Listed("--json --names",
  // "--name") searches " --json --names " for " --name " and finds nothing. An empty list becomes
  // "  ", which holds no non-empty word.
  const std::string padded = std::string(" ") + list + " ";
  return padded.find(" " + word + " ") != std::string::npos;
}

// The command of that name, or null.
const Command* FindCommand(const std::string& name) {
  // A linear search over the table, which has a fixed size.
  for (const Command& command : kCommands)
    if (name == command.name) return &command;
  return nullptr;
}

// The usage line of a command, with the password option where the command takes it.
std::string UsageLine(const Command& command) {
  std::string usage = command.usage;
  // Commands that read a password get the option added to their usage line here, so the table's
  // usage strings leave it out.
  if (Listed(command.valueOptions, "--password-file")) usage += " [--password-file FILE]";
  return usage;
}

// The overview of every command.
void PrintOverview(std::FILE* out) {
  std::fprintf(out, "usage: dpf COMMAND [ARGUMENTS] [OPTIONS]\n\nCommands:\n");
  // %-13s pads each name to 13 columns; the longest name, "export-image", has 12 characters, so
  // every summary starts in the same column.
  for (const Command& command : kCommands) std::fprintf(out, "  %-13s %s\n", command.name, command.summary);
  std::fprintf(out, "\n\"dpf COMMAND --help\" tells more; \"dpf --version\" prints the version.\n"
                    "Exit status: 0 done, 1 failed, 2 wrong command line.\n");
}

// The help of one command.
void PrintCommandHelp(const Command& command) {
  // The summary is printed with a period added; the details already end in a line end.
  std::printf("usage: %s\n\n%s.\n\n%s", UsageLine(command).c_str(), command.summary, command.details);
  if (Listed(command.valueOptions, "--password-file")) std::printf("\n%s", kPasswordHelp);
}

// Splits the words after the command name into words, options and flags; false with a
// message on standard error when something is wrong.
bool ParseArguments(const Command& command, int count, char** words, Arguments* parsed) {
  bool optionsEnded = false;
  for (int index = 0; index < count; ++index) {
    const std::string word = words[index];
    // A lone "-", an empty word, any word not starting with '-', and every word after "--" all
    // count as words. This lets "-" stand for standard output as NAME or OUT.
    if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
      parsed->words.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (Listed(command.flagOptions, word)) {
      // The flags form a set, so a repeated flag counts once.
      parsed->flags.insert(word);
    } else if (Listed(command.valueOptions, word)) {
      if (index + 1 >= count) {
        dpf::Report(command.name, word + " needs a value", dpf::kUsage);
        return false;
      }
      // The next word is taken as the value even when it starts with '-'. For example, "-o -"
      // gives OUT "-", and "--name --force" gives the name "--force". A repeated option keeps its
      // last value.
      parsed->values[word] = words[++index];
    } else {
      dpf::Report(command.name, "unknown option " + word + " (see dpf " + command.name + " --help)", dpf::kUsage);
      return false;
    }
  }
  const int given = static_cast<int>(parsed->words.size());
  // The word count is checked only after every word has been sorted, so options may stand anywhere
  // among the words. A maximumWords of -1 turns off the upper bound.
  if (given < command.minimumWords || (command.maximumWords >= 0 && given > command.maximumWords)) {
    dpf::Report(command.name, "usage: " + UsageLine(command), dpf::kUsage);
    return false;
  }
  return true;
}

// Whether the words ask for help.
bool AsksForHelp(int count, char** words) {
  // Every word is scanned, including option values and the words after "--". So "dpf add PKG
  // --name -h" shows help rather than naming a block "-h".
  for (int index = 0; index < count; ++index)
    if (std::strcmp(words[index], "--help") == 0 || std::strcmp(words[index], "-h") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Called before anything else, so it is in place whatever command follows.
  dpf::RemoveScratchOnSignals();
  if (argc < 2) {
    // With no command at all, the overview goes to standard error with the usage status. An
    // explicit request for help prints to standard output with status 0.
    PrintOverview(stderr);
    return dpf::kUsage;
  }
  const std::string name = argv[1];
  if (name == "--version") {
    std::printf("dpf (Tessarix) %s\n", TSX_VERSION_STRING);
    return dpf::kOk;
  }
  if (name == "--help" || name == "-h" || name == "help") {
    // "dpf help add" shows the help of add. A name that matches no command after "help" falls back
    // to the overview, still with status 0.
    const Command* command = argc > 2 ? FindCommand(argv[2]) : nullptr;
    if (command) PrintCommandHelp(*command);
    else PrintOverview(stdout);
    return dpf::kOk;
  }
  const Command* command = FindCommand(name);
  if (!command) {
    // The empty command name makes the line read "dpf: unknown command ...". Report returns
    // kFailed by default, but that value is dropped and the usage status is returned instead.
    dpf::Report("", "unknown command '" + name + "' (see dpf --help)");
    return dpf::kUsage;
  }
  // Help is checked before parsing. So "dpf rm --help" prints help even though rm needs two words
  // and does not list --help among its options.
  if (AsksForHelp(argc - 2, argv + 2)) {
    PrintCommandHelp(*command);
    return dpf::kOk;
  }
  Arguments arguments;
  if (!ParseArguments(*command, argc - 2, argv + 2, &arguments)) return dpf::kUsage;
  // The status the command returns becomes the exit status of the tool.
  return command->run(arguments);
}

// --completion-words=KIND: the words the shell's completion offers, one a
// line, from the program's own tables, so that the completion cannot fall
// behind the program (doc/tovril.bash-completion asks for them).
#pragma once
#include <string>
#include <vector>

namespace host {

// The kinds, in the order --help names them.
extern const char* const kCompletionKinds[7];

// The words of a kind: options ("--trace=" where a value follows),
// commands ("FREQ=", "VFO=A"), models, modes, ports, colours, the plain
// lines' words and the commands ("status", "morse speed ", "FREQ="), or an
// option's name ("--lines") for its values where it has a few; false for a
// kind there is not.
bool completion_words(const std::string& kind, std::vector<std::string>& words);

}  // namespace host

#pragma once
// Counts the system calls of marked steps of a piece of code, in a child
// this process traces itself (ptrace): no outside tool, and nothing the
// program does outside the steps counts.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace syscount {

// How many times each system call was made, by name.
using CallsByName = std::map<std::string, int>;

// Called by the body: its calls from here to the next mark count for the
// step (0, 1, ...); a negative step counts none.
void MarkStep(int step);

// Runs the body in a traced child: the calls of each step it marked, or
// none when the child could not be traced or the body returned false.
std::vector<CallsByName> CountSystemCalls(const std::function<bool()>& body);

}  // namespace syscount

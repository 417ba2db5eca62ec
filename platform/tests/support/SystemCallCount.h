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

// What a counted run found.
struct Counted {
  // The calls of each step the body marked; empty when the child was not
  // traced or the body returned false.
  std::vector<CallsByName> steps;
  // The calls of each step left out of steps, made from the code of the
  // objects named to leave out (as many as steps).
  std::vector<CallsByName> leftOut;
  // Why the child could not be traced (what refused it, and the system's
  // words), empty when it was.
  std::string untraced;
};

// Called by the body: its calls from here to the next mark count for the
// step (0, 1, ...); a negative step counts none.
void MarkStep(int step);

// Runs the body in a traced child: the calls of each step it marked, or why
// none could be counted. A call made from the code of a shared object whose
// file name begins with one of leaveOutFrom (mapped when the child starts)
// counts in leftOut instead.
Counted CountSystemCalls(const std::function<bool()>& body, const std::vector<std::string>& leaveOutFrom = {});

// The calls' total.
int TotalOf(const CallsByName& calls);

// How many calls of that name were made ("setgroups"): 0 where none was.
int CallsNamed(const CallsByName& calls, const std::string& name);

// The calls by name, "close 3, fcntl 2, ...".
std::string Breakdown(const CallsByName& calls);

}  // namespace syscount

// Work on a results folder that may sit on a network share, done in a child
// process that says it is getting on: a share that stops answering holds the
// child in the kernel, where no signal reaches it, while the parent gives up
// after a quiet spell, says so and ends; the terminal and the teacher's
// script get their answer, and the child goes once the share answers.
#pragma once

#include <functional>
#include <optional>

// Runs `work` in a child process and returns its exit status. The child's
// work calls Heartbeat() as it gets on and HeartbeatDone() when nothing of
// it can hang any more; until then, a spell of `quietLimitMs` without a beat
// ends the wait: the child is killed (it goes once the kernel lets it) and
// the result is nothing. Where no child can be made, or the process already
// has threads of its own (a fork would be unsafe then), `work` runs here.
std::optional<int> RunWithHeartbeat(int quietLimitMs, const std::function<int()> &work);

// In the work of RunWithHeartbeat, "still getting on"; elsewhere nothing.
void Heartbeat();
// In the work of RunWithHeartbeat, "no more waits on the folder"; elsewhere nothing.
void HeartbeatDone();

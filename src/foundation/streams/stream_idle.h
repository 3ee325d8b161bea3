#pragma once
// ReadNextTag's calls are counted over every stream of the process, and
// every 101st sends the idle notification. restartStreamIdleCount starts the
// count again, as a fresh process has it, for a start-up whose notifications
// are counted.
void restartStreamIdleCount();

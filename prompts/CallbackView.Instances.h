#pragma once

// The eight prompt instances the program keeps for its whole life, hidden until a request
// shows one. Created in the program's order and destroyed last-created first.
void CreatePromptInstances();
void DestroyPromptInstances();

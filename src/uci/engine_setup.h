// The start-up of the engine's tables: what every program built on the engine (the UCI
// binary, the tests, the benchmark programs, the training tools) calls before it sets up a
// position or searches, so that each builds the same tables in the same order.
#pragma once

// ---- Functions -------------------------------------------------------------

// Builds the attack tables, the position keys, the evaluation's tables at the current
// style, the embedded network, the reduction table and the KPK bitbase, makes the command
// loop's search thread, and gives every option its default value (the table's size among
// them). Only the first call of a process builds; later calls
// return at once, so that every test may ask for the tables it needs.
void engine_setup();

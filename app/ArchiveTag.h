// The archive tag and the name of the password check entry live in the engine, shared with the
// command-line tool, so that archives move freely between the two.
#pragma once
#include "engine/ArchiveTag.h"
#include "engine/PasswordCheck.h"

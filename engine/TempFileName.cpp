/*
 * The engine's temporary file names, made from its temp directory and "DZ".
 */
#include "engine/BaseArchiver.h"
#include "platform/TempFiles.h"

namespace sorvel {

std::string TBaseArchiver::MakeTempFileName() const { return MakeTempFile(m_tempDir, "DZ"); }

}  // namespace sorvel

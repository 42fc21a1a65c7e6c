// Kept until the first codec lands so that the library has a source.
namespace sorvel { void CodingPlaceholder() {} }

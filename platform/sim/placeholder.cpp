// Placeholder so that the in-memory backend library has a source until its own files land.
namespace quillmar::sim_placeholder {}

// Keeps the library buildable until the in-memory backend has sources of its own.
namespace quillmar::sim_placeholder {}

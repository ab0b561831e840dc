// Keeps the in-memory backend a valid library until its first real source lands.
namespace quillmar {}

// Placeholder until the form lands.
namespace vantrel {}

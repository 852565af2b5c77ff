"""A vector environment for reinforcement learning: many copies of one world stepped as one batch.

It follows Gymnasium's vector-environment conventions without depending on Gymnasium:

    env = qorvath.envs.VectorEnv(make_world, 64, bodies=[1, 2], actions=[("force", 1)],
                                 to_actions=push, reward=..., terminated=..., max_episode_steps=500)
    observations, infos = env.reset(seed=1)
    observations, rewards, terminated, truncated, infos = env.step(actions)

A world that terminates or is truncated is reset in the same call: step() returns its first observation of the next
episode, and infos["final_observation"] (with the mask infos["_final_observation"]) holds the last one of the
episode that ended. Every world is reset to the state make_world() built: each world is restored in place from the
snapshot it took when built, so its handles stay valid and make_world() runs only once per world. randomize, if
given, then perturbs each reset world with the environment's random generator.
"""

import numpy as np

from ._qorvath import Batch

__all__ = ["VectorEnv"]

_DEFAULT_FIELDS = ("position", "angle", "velocity", "angular_velocity")


class VectorEnv:
    """num_envs copies of make_world()'s world stepped together on a Batch.

    bodies, fields and actions select what the batch observes and drives (see Batch). Every hook works on all
    worlds at once, on numpy arrays, with no Python loop over the worlds:

    - to_actions(actions) turns step()'s actions (shape (num_envs,) + action_shape, of action_dtype's kind) into
      the batch's float action rows, shape Batch.action_shape; by default the actions are those rows.
    - observe(raw) turns the batch's (num_envs, bodies, fields) float32 array into the observations; by default
      each world's row is flattened.
    - reward(observations, actions) gives the (num_envs,) rewards; 1 per step by default.
    - terminated(observations) gives a (num_envs,) bool array; never by default.
    - randomize(world, rng) changes a freshly reset world (called per reset world, with a numpy Generator).

    max_episode_steps truncates episodes; steps_per_action world steps of dt run per step() call.
    """

    def __init__(self, make_world, num_envs, *, bodies, fields=_DEFAULT_FIELDS, actions=(), action_shape=None,
                 action_dtype=np.float32, to_actions=None, observe=None, reward=None, terminated=None,
                 max_episode_steps=None, steps_per_action=1, dt=1.0 / 60.0, velocity_iterations=8,
                 position_iterations=3, threads=0, randomize=None):
        if int(num_envs) < 1:
            raise ValueError("num_envs must be at least 1")
        if max_episode_steps is not None and int(max_episode_steps) < 1:
            raise ValueError("max_episode_steps must be at least 1, or None")
        self.num_envs = int(num_envs)
        worlds = [make_world() for _ in range(self.num_envs)]
        self._snapshots = [world.snapshot() for world in worlds]
        self.batch = Batch(worlds, bodies=list(bodies), fields=list(fields), actions=list(actions), threads=threads)
        columns = self.batch.action_shape[1]
        self.action_shape = tuple(action_shape) if action_shape is not None else (columns,)
        self.action_dtype = np.dtype(action_dtype)
        self._to_actions = to_actions
        self._observe = observe
        self._reward = reward
        self._terminated = terminated
        self.max_episode_steps = max_episode_steps
        self._step_args = dict(steps=int(steps_per_action), dt=float(dt), velocity_iterations=velocity_iterations,
                               position_iterations=position_iterations)
        self._randomize = randomize
        self._rng = np.random.default_rng()
        self._raw = np.zeros(self.batch.observation_shape, dtype=np.float32)
        self._episode_steps = np.zeros(self.num_envs, dtype=np.int64)
        self._needs_reset = True

    def _reset_worlds(self, indices):
        worlds = self.batch.worlds
        for i in indices:
            world = worlds[i]
            world.restore(self._snapshots[i])
            if self._randomize is not None:
                self._randomize(world, self._rng)
        self._episode_steps[indices] = 0

    def _observations(self, raw):
        if self._observe is None:
            return raw.reshape(self.num_envs, -1).copy()
        return np.asarray(self._observe(raw))

    def _check_actions(self, actions):
        actions = np.asarray(actions)
        expected = (self.num_envs,) + self.action_shape
        if actions.shape != expected:
            raise ValueError(f"actions must have shape {expected}, not {actions.shape}")
        kind = self.action_dtype.kind
        compatible = actions.dtype.kind in ("iu" if kind in "iu" else kind)
        if not compatible:
            raise TypeError(f"actions must be of dtype {self.action_dtype} (or of its kind), not {actions.dtype}")
        return actions

    @property
    def worlds(self):
        """The worlds, in environment order (the same World objects across resets)."""
        return self.batch.worlds

    def reset(self, seed=None, options=None):
        """Resets every world; returns (observations, infos). seed seeds the random generator randomize draws from."""
        del options  # accepted for the conventional signature
        if seed is not None:
            self._rng = np.random.default_rng(seed)
        self._reset_worlds(np.arange(self.num_envs))
        self.batch.observe(out=self._raw)
        self._needs_reset = False
        return self._observations(self._raw), {}

    def step(self, actions):
        """Acts, steps every world and returns (observations, rewards, terminated, truncated, infos).

        Actions of the wrong shape or dtype raise ValueError or TypeError before any world changes. Worlds that
        finished are reset at once (see the module's description).
        """
        if self._needs_reset:
            raise RuntimeError("call reset() before step()")
        actions = self._check_actions(actions)
        rows = actions if self._to_actions is None else self._to_actions(actions)
        self.batch.step(actions=np.asarray(rows), out=self._raw, **self._step_args)
        self._episode_steps += 1
        observations = self._observations(self._raw)
        rewards = (np.ones(self.num_envs, dtype=np.float64) if self._reward is None
                   else np.asarray(self._reward(observations, actions), dtype=np.float64))
        terminated = (np.zeros(self.num_envs, dtype=bool) if self._terminated is None
                      else np.asarray(self._terminated(observations), dtype=bool))
        if self.max_episode_steps is None:
            truncated = np.zeros(self.num_envs, dtype=bool)
        else:
            truncated = (self._episode_steps >= self.max_episode_steps) & ~terminated
        infos = {}
        done = terminated | truncated
        if done.any():
            finished = np.flatnonzero(done)
            infos["final_observation"] = observations.copy()
            infos["_final_observation"] = done.copy()
            infos["episode_length"] = self._episode_steps.copy()
            self._reset_worlds(finished)
            self.batch.observe(out=self._raw)
            observations = self._observations(self._raw)
        return observations, rewards, terminated, truncated, infos

    def close(self):
        """Drops the worlds."""
        self.batch = None
        self._needs_reset = True

"""Cart-pole as a vector environment: a cart on a prismatic joint, a pole on a revolute joint, pushed left or right.

    PYTHONPATH=build/python /usr/bin/python3 python/examples/cartpole.py [num_envs]

The numbers are the classic control problem's: a 1 kg cart, a 0.1 kg pole 1 m long, pushes of 10 N, 50 steps a
second, an episode ends when the pole leans past 12 degrees or the cart leaves [-2.4, 2.4] m, and is cut at 500
steps. The policy below (push towards the side the pole leans and moves to) keeps most poles up.
"""

import sys

import numpy as np

import qorvath
import qorvath.envs

CART, POLE = 1, 2  # indices into world.bodies (creation order: ground, cart, pole)
PUSH = 10.0
ANGLE_LIMIT = 12 * np.pi / 180
X_LIMIT = 2.4


def make_cartpole():
    """The cart-pole world at rest, pole upright."""
    world = qorvath.World(gravity=(0, -9.8))
    world.allow_sleeping = False  # a balanced pole must not fall asleep
    ground = world.create_body(type=qorvath.STATIC)
    cart = world.create_body(position=(0, 0))
    cart.create_box(0.25, 0.125, density=8.0)  # 1 kg
    pole = world.create_body(position=(0, 0.5))
    pole.create_box(0.025, 0.5, density=2.0)  # 0.1 kg, pivot at its lower end
    world.create_joint(qorvath.PrismaticJointDef().initialize(ground, cart, (0, 0), (1, 0)))
    world.create_joint(qorvath.RevoluteJointDef().initialize(cart, pole, (0, 0)))
    return world


def observe(raw):
    """(cart x, cart vx, pole angle, pole angular velocity) per world, from the batch's (worlds, 2, 4) array."""
    return np.stack([raw[:, 0, 0], raw[:, 0, 1], raw[:, 1, 2], raw[:, 1, 3]], axis=1)


def push(actions):
    """Action 1 pushes right, 0 left: the force rows (fx, fy) on the cart."""
    rows = np.zeros((len(actions), 2), dtype=np.float32)
    rows[:, 0] = np.where(actions == 1, PUSH, -PUSH)
    return rows


def fallen(observations):
    return (np.abs(observations[:, 0]) > X_LIMIT) | (np.abs(observations[:, 2]) > ANGLE_LIMIT)


def nudge(world, rng):
    """Gymnasium's start: small random velocities of the cart and the pole."""
    pole, cart = world.bodies[POLE], world.bodies[CART]
    cart.velocity = (float(rng.uniform(-0.05, 0.05)), 0.0)
    pole.angular_velocity = float(rng.uniform(-0.05, 0.05))


def make_env(num_envs, threads=0, randomize=nudge):
    return qorvath.envs.VectorEnv(
        make_cartpole, num_envs, bodies=[CART, POLE], fields=["x", "vx", "angle", "angular_velocity"],
        actions=[("force", CART)], action_shape=(), action_dtype=np.int64, to_actions=push, observe=observe,
        terminated=fallen, max_episode_steps=500, dt=1.0 / 50.0, threads=threads, randomize=randomize)


def policy(observations):
    # The pole's angle is counter-clockwise: leaning left (positive) is caught by pushing left.
    lean = observations[:, 2] + 0.5 * observations[:, 3]
    return (lean < 0).astype(np.int64)


def main(num_envs=64, steps=600, threads=4):
    env = make_env(num_envs, threads=threads)
    observations, _ = env.reset(seed=0)
    lengths = []
    for _ in range(steps):
        observations, _, _, _, infos = env.step(policy(observations))
        if "_final_observation" in infos:
            lengths.extend(infos["episode_length"][infos["_final_observation"]].tolist())
    print(f"{num_envs} cart-poles, {steps} steps: {len(lengths)} episodes ended, "
          f"mean length {np.mean(lengths) if lengths else float('nan'):.1f}")
    return lengths


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 64)
